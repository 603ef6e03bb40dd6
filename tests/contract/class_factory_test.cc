/*
 * Tests GetClassObject and the class factory it hands out for a ComObject class. A small ICounter
 * interface with a Counter implementation shows that each CreateInstance builds a new object. The
 * tests also check the refusals for another class id, an unsupported interface and an outer
 * object. Finally, a constructor that throws makes CreateInstance fail with that error's result
 * and a cleared slot.
 */
#include "contract/class_factory.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace qorv::com {
namespace {

struct ICounter : IUnknown {
  static constexpr GUID kIid = MakeGuid("{6B1E8C2A-3D4F-4A5B-9C6D-7E8F9A0B1C2D}");
  virtual int Next() = 0;

 protected:
  ~ICounter() = default;
};

class Counter : public ComObject<ICounter> {
 public:
  int Next() override { return ++count_; }

 private:
  int count_ = 0;
};

// A class whose construction fails, as one reading missing settings might.
class Unbuildable : public ComObject<ICounter> {
 public:
  Unbuildable() { throw platform::Error(platform::kOverflow, "overflow"); }
  int Next() override { return 0; }
};

constexpr GUID kCounterClsid = MakeGuid("{6B1E8C2A-3D4F-4A5B-9C6D-7E8F9A0B1C2E}");

// Asks for the factory of Counter registered under kCounterClsid, with clsid as the requested
// class, and Attach adopts the raw pointer. On refusal raw stays null and the returned ComPtr is
// empty.
ComPtr<IClassFactory> FactoryFor(const GUID& clsid, HRESULT* result) {
  IClassFactory* raw = nullptr;
  *result = GetClassObject<Counter>(kCounterClsid, clsid, IClassFactory::kIid,
                                    reinterpret_cast<void**>(&raw));
  return ComPtr<IClassFactory>::Attach(raw);
}

// Creates one ICounter with no outer object; the call must answer S_OK.
ComPtr<ICounter> Create(IClassFactory& factory) {
  ICounter* raw = nullptr;
  EXPECT_EQ(factory.CreateInstance(nullptr, ICounter::kIid, reinterpret_cast<void**>(&raw)), S_OK);
  return ComPtr<ICounter>::Attach(raw);
}

TEST(ClassFactoryTest, EveryRequestCreatesANewObject) {
  HRESULT result = E_FAIL;
  ComPtr<IClassFactory> factory = FactoryFor(kCounterClsid, &result);
  ASSERT_EQ(result, S_OK);
  ComPtr<ICounter> first = Create(*factory.Get());
  ComPtr<ICounter> second = Create(*factory.Get());
  ASSERT_TRUE(first && second);
  // Separate counts: first reaches 2 while second starts at 1, so the two objects share no state.
  EXPECT_EQ(first->Next(), 1);
  EXPECT_EQ(first->Next(), 2);
  EXPECT_EQ(second->Next(), 1);
}

TEST(ClassFactoryTest, RefusesOtherClassesInterfacesAndAggregation) {
  HRESULT result = S_OK;
  // Passing an interface id as the class id is refused with CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_FALSE(FactoryFor(ICounter::kIid, &result));
  EXPECT_EQ(result, CLASS_E_CLASSNOTAVAILABLE);

  ComPtr<IClassFactory> factory = FactoryFor(kCounterClsid, &result);
  // The slot is preset to a non-null address, so each failed call must be seen to clear it.
  void* object = &result;
  EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::kIid, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ComPtr<ICounter> outer = Create(*factory.Get());
  // Any non-null outer is refused, even one of the same class.
  EXPECT_EQ(factory->CreateInstance(outer.Get(), ICounter::kIid, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
}

TEST(ClassFactoryTest, AConstructorThatThrowsFailsTheRequest) {
  IClassFactory* raw = nullptr;
  ASSERT_EQ(GetClassObject<Unbuildable>(kCounterClsid, kCounterClsid, IClassFactory::kIid,
                                        reinterpret_cast<void**>(&raw)),
            S_OK);
  ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Attach(raw);
  // Unbuildable's constructor throws kOverflow; CreateInstance turns this into that error's
  // failure result and nulls the slot.
  void* object = &raw;
  EXPECT_EQ(factory->CreateInstance(nullptr, ICounter::kIid, &object),
            FromErrorNumber(platform::kOverflow));
  EXPECT_EQ(object, nullptr);
}

}  // namespace
}  // namespace qorv::com
