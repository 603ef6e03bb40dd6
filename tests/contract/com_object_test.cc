/*
 * Tests ComObject, which implements IUnknown for classes that list their interfaces. Both
 * implements IFirst and ISecond and sets a caller-owned flag when destroyed. This lets the tests
 * check QueryInterface across interfaces, a shared IUnknown identity, refusal of unlisted
 * interfaces, destruction on the last release, and the null checks in QueryInterface.
 */
#include "contract/com_object.h"

#include <gtest/gtest.h>

namespace qorv::com {
namespace {

struct IFirst : IUnknown {
  static constexpr GUID kIid = MakeGuid("{0F4C2A0E-6E2B-4E0C-9C61-6B4A3C9D1A01}");
  virtual int First() = 0;

 protected:
  // The protected destructor keeps callers from deleting through the interface; objects go away
  // only by release.
  ~IFirst() = default;
};

struct ISecond : IUnknown {
  static constexpr GUID kIid = MakeGuid("{0F4C2A0E-6E2B-4E0C-9C61-6B4A3C9D1A02}");
  virtual int Second() = 0;

 protected:
  ~ISecond() = default;
};

struct IUnrelated : IUnknown {
  static constexpr GUID kIid = MakeGuid("{0F4C2A0E-6E2B-4E0C-9C61-6B4A3C9D1A03}");

 protected:
  ~IUnrelated() = default;
};

class Both : public ComObject<IFirst, ISecond> {
 public:
  explicit Both(bool* destroyed) : destroyed_(destroyed) {}
  // Writes through the pointer given at construction, so the flag must outlive the object.
  ~Both() override { *destroyed_ = true; }
  int First() override { return 1; }
  int Second() override { return 2; }

 private:
  bool* destroyed_;
};

TEST(ComObjectTest, AnswersItsInterfacesWithOneIdentity) {
  bool destroyed = false;
  ComPtr<IFirst> first = MakeComObject<Both>(&destroyed);
  ComPtr<ISecond> second = first.As<ISecond>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Second(), 2);
  EXPECT_EQ(second.As<IFirst>()->First(), 1);
  // Both interfaces give the same IUnknown pointer, which makes one object's identity comparable
  // across interfaces.
  EXPECT_EQ(first.As<IUnknown>(), second.As<IUnknown>());
  EXPECT_FALSE(first.As<IUnrelated>());
}

TEST(ComObjectTest, LastReleaseDestroysTheObject) {
  bool destroyed = false;
  {
    ComPtr<IFirst> first = MakeComObject<Both>(&destroyed);
    ComPtr<ISecond> second = first.As<ISecond>();
    // second still holds a reference, so dropping first does not destroy the object; leaving the
    // block releases the last one.
    first.Reset();
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

TEST(ComObjectTest, QueryInterfaceRejectsNullAndClearsTheSlot) {
  bool destroyed = false;
  ComPtr<IFirst> first = MakeComObject<Both>(&destroyed);
  EXPECT_EQ(first->QueryInterface(IFirst::kIid, nullptr), E_POINTER);
  // Preset to a non-null address so the test can see it cleared on refusal.
  void* slot = &destroyed;
  EXPECT_EQ(first->QueryInterface(IUnrelated::kIid, &slot), E_NOINTERFACE);
  EXPECT_EQ(slot, nullptr);
}

}  // namespace
}  // namespace qorv::com
