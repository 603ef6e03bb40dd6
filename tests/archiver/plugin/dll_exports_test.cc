/*
 * Loads the built plug-in library once per suite, as the host would, and looks up its COM server
 * entry points by name. It checks that registration records a ProgId for the plug-in's class and
 * that unregistration removes it. It also checks that the class object creates a working plug-in
 * and that requests for other classes are refused.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "archiver/plugin/cls_carrovan.h"
#include "contract/class_registry.h"
#include "contract/qorv_plugin.h"
#include "contract/server_exports.h"

namespace qorv::carrovan {
namespace {

// The library as the host loads it.
class DllExportsTest : public ::testing::Test {
 protected:
  // RTLD_NOW resolves every symbol at load time, so an unresolved dependency shows up as a null
  // `library`. Each test then reports it through dlerror.
  static void SetUpTestSuite() { library = dlopen(CARROVAN_DLL, RTLD_NOW | RTLD_LOCAL); }

  template <typename Fn>
  static Fn Export(const char* name) {
    // dlsym returns null for a missing export, which the tests assert against before calling
    // anything.
    return reinterpret_cast<Fn>(dlsym(library, name));
  }

  static inline void* library = nullptr;
};

TEST_F(DllExportsTest, RegistrationRecordsAndRemovesTheProgId) {
  ASSERT_NE(library, nullptr) << dlerror();
  auto register_server = Export<com::DllRegisterServerFn>("DllRegisterServer");
  auto unregister_server = Export<com::DllUnregisterServerFn>("DllUnregisterServer");
  ASSERT_TRUE(register_server && unregister_server);

  EXPECT_EQ(register_server(), com::S_OK);
  EXPECT_EQ(com::ClsidFromProgId("carrovan.CLSCARROVAN"), kClsCarrovanClsid);
  EXPECT_EQ(unregister_server(), com::S_OK);
  EXPECT_EQ(com::ClsidFromProgId("Carrovan.clsCarrovan"), std::nullopt);
}

TEST_F(DllExportsTest, ClassObjectCreatesThePlugin) {
  ASSERT_NE(library, nullptr) << dlerror();
  auto get_class_object = Export<com::DllGetClassObjectFn>("DllGetClassObject");
  auto can_unload_now = Export<com::DllCanUnloadNowFn>("DllCanUnloadNow");
  ASSERT_TRUE(get_class_object && can_unload_now);

  com::IClassFactory* raw_factory = nullptr;
  ASSERT_EQ(get_class_object(kClsCarrovanClsid, com::IClassFactory::kIid,
                             reinterpret_cast<void**>(&raw_factory)),
            com::S_OK);
  auto factory = com::ComPtr<com::IClassFactory>::Attach(raw_factory);
  com::IQorvPlugin* raw_plugin = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, com::IQorvPlugin::kIid,
                                    reinterpret_cast<void**>(&raw_plugin)),
            com::S_OK);
  auto plugin = com::ComPtr<com::IQorvPlugin>::Attach(raw_plugin);
  std::string name;
  EXPECT_EQ(plugin->get_PluginName(&name), com::S_OK);
  EXPECT_EQ(name, "Carrovan Plugin");
  EXPECT_TRUE(plugin.As<com::IQorvModule>());
  // S_FALSE while the factory and plug-in are still held, meaning the library must stay loaded.
  EXPECT_EQ(can_unload_now(), com::S_FALSE);

  // `other` starts non-null so the test can see that a refused request clears the out-pointer.
  void* other = &name;
  EXPECT_EQ(get_class_object(com::kModuleDescriptionClsid, com::IClassFactory::kIid, &other),
            com::CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace qorv::carrovan
