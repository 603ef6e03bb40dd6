/*
 * Tests a registry that maps class ids to factory objects and ProgIds to class ids. GreeterFactory
 * builds a new Greeter per call carrying its greeting, so a test can tell which registration
 * answered. Entries outlive a test, so TearDown revokes the class and removes the main ProgId.
 * Tests that add further ProgIds remove those themselves.
 */
#include "contract/class_registry.h"

#include <gtest/gtest.h>

#include "contract/com_object.h"

namespace qorv::com {
namespace {

struct IGreeter : IUnknown {
  static constexpr GUID kIid = MakeGuid("{5D1E7A52-0B7C-4F7E-8B0E-1F2D3C4B5A01}");
  virtual int Greeting() = 0;

 protected:
  ~IGreeter() = default;
};

constexpr GUID kGreeterClsid = MakeGuid("{5D1E7A52-0B7C-4F7E-8B0E-1F2D3C4B5A02}");

class Greeter : public ComObject<IGreeter> {
 public:
  explicit Greeter(int greeting) : greeting_(greeting) {}
  int Greeting() override { return greeting_; }

 private:
  int greeting_;
};

class GreeterFactory : public ComObject<IClassFactory> {
 public:
  explicit GreeterFactory(int greeting) : greeting_(greeting) {}
  // Refuses aggregation, then builds a new Greeter and lets its QueryInterface fill object with
  // the requested interface or fail.
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return MakeComObject<Greeter>(greeting_)->QueryInterface(iid, object);
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  int greeting_;
};

class ClassRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RevokeClassObject(kGreeterClsid);
    UnregisterProgId("Greetings.Greeter");
  }
};

TEST_F(ClassRegistryTest, CreatesInstancesOfARegisteredClass) {
  // Before registration the class yields an empty pointer.
  EXPECT_FALSE(CreateInstance<IGreeter>(kGreeterClsid));
  ASSERT_EQ(RegisterClassObject(kGreeterClsid, MakeComObject<GreeterFactory>(7).Get()), S_OK);
  ComPtr<IGreeter> greeter = CreateInstance<IGreeter>(kGreeterClsid);
  ASSERT_TRUE(greeter);
  EXPECT_EQ(greeter->Greeting(), 7);
  // Each request yields a different object.
  EXPECT_NE(CreateInstance<IGreeter>(kGreeterClsid), greeter);
}

TEST_F(ClassRegistryTest, ALaterRegistrationReplacesTheEarlierOne) {
  // Registering twice under one id keeps only the second factory. After the revoke, creation fails
  // with REGDB_E_CLASSNOTREG and the slot is null.
  RegisterClassObject(kGreeterClsid, MakeComObject<GreeterFactory>(1).Get());
  RegisterClassObject(kGreeterClsid, MakeComObject<GreeterFactory>(2).Get());
  EXPECT_EQ(CreateInstance<IGreeter>(kGreeterClsid)->Greeting(), 2);
  EXPECT_EQ(RevokeClassObject(kGreeterClsid), S_OK);
  void* object = nullptr;
  EXPECT_EQ(CreateInstance(kGreeterClsid, IGreeter::kIid, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassRegistryTest, ProgIdsIgnoreCase) {
  EXPECT_FALSE(ClsidFromProgId("Greetings.Greeter"));
  RegisterProgId("Greetings.Greeter", kGreeterClsid);
  // Lookup and removal match ProgIds regardless of case.
  EXPECT_EQ(ClsidFromProgId("GREETINGS.greeter"), kGreeterClsid);
  EXPECT_EQ(UnregisterProgId("greetings.GREETER"), S_OK);
  EXPECT_FALSE(ClsidFromProgId("Greetings.Greeter"));
}

TEST_F(ClassRegistryTest, ProgIdsOfALibraryMatchItsWholeNameIgnoringCase) {
  RegisterProgId("Greetings.Greeter", kGreeterClsid);
  RegisterProgId("GreetingsPlus.Greeter", kGreeterClsid);
  RegisterProgId("Greetings.Waver", kGreeterClsid);
  // The part before the dot must match as a whole, ignoring case: "greetings" finds two ids but
  // not GreetingsPlus, and "Greet" finds none. Results keep the spelling they were registered
  // with.
  EXPECT_EQ(ProgIdsOfLibrary("greetings"),
            (std::vector<std::string>{"Greetings.Greeter", "Greetings.Waver"}));
  EXPECT_TRUE(ProgIdsOfLibrary("Greet").empty());
  // TearDown removes only Greetings.Greeter, so the extra ids are removed here.
  UnregisterProgId("GreetingsPlus.Greeter");
  UnregisterProgId("Greetings.Waver");
}

}  // namespace
}  // namespace qorv::com
