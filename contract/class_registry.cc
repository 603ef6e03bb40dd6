/*
 * Keeps one process-wide table of class factories keyed by class id and one of ProgIDs mapped to
 * class ids, both guarded by a single mutex in a static built on first use. Registering a key that
 * is already present replaces the old entry, so each key appears at most once. ProgID keys compare
 * ignoring case.
 */
#include "contract/class_registry.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/textcase.h"

namespace qorv::com {
namespace {

using platform::textcase::EqualIgnoringCase;

struct ClassEntry {
  GUID clsid;
  ComPtr<IClassFactory> factory;
};

struct ProgIdEntry {
  std::string progid;
  GUID clsid;
};

struct Registry {
  std::mutex mutex;
  std::vector<ClassEntry> classes;
  std::vector<ProgIdEntry> progids;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

HRESULT RegisterClassObject(const GUID& clsid, IClassFactory* factory) {
  if (!factory) return E_POINTER;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Dropping an earlier factory for the same class id first makes a second registration replace it
  // and releases the old reference.
  std::erase_if(registry.classes, [&](const ClassEntry& entry) { return entry.clsid == clsid; });
  registry.classes.push_back({clsid, ComPtr<IClassFactory>(factory)});
  return S_OK;
}

HRESULT RevokeClassObject(const GUID& clsid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto removed = std::erase_if(registry.classes,
                                     [&](const ClassEntry& entry) { return entry.clsid == clsid; });
  return removed ? S_OK : REGDB_E_CLASSNOTREG;
}

HRESULT CreateInstance(const GUID& clsid, const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = std::ranges::find(registry.classes, clsid, &ClassEntry::clsid);
    if (found == registry.classes.end()) return REGDB_E_CLASSNOTREG;
    // Copying the ComPtr takes a reference, so the factory outlives a revoke that happens after
    // the lock is dropped. The factory then runs without the non-recursive mutex held, so it may
    // itself register or create classes.
    factory = found->factory;
  }
  return factory->CreateInstance(nullptr, iid, object);
}

HRESULT RegisterProgId(std::string_view progid, const GUID& clsid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // A ProgID differing only in case replaces the earlier entry.
  std::erase_if(registry.progids,
                [&](const ProgIdEntry& entry) { return EqualIgnoringCase(entry.progid, progid); });
  registry.progids.push_back({std::string(progid), clsid});
  return S_OK;
}

HRESULT UnregisterProgId(std::string_view progid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto removed = std::erase_if(registry.progids, [&](const ProgIdEntry& entry) {
    return EqualIgnoringCase(entry.progid, progid);
  });
  return removed ? S_OK : REGDB_E_CLASSNOTREG;
}

std::optional<GUID> ClsidFromProgId(std::string_view progid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const ProgIdEntry& entry : registry.progids) {
    if (EqualIgnoringCase(entry.progid, progid)) return entry.clsid;
  }
  return std::nullopt;
}

std::vector<std::string> ProgIdsOfLibrary(std::string_view library) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<std::string> progids;
  for (const ProgIdEntry& entry : registry.progids) {
    const std::string_view progid = entry.progid;
    // When there is no '.', find returns npos and substr takes the whole ProgID, so "Vidmoor"
    // matches library "vidmoor", and "Vidmoor.Plugin" is compared as "Vidmoor".
    if (EqualIgnoringCase(progid.substr(0, progid.find('.')), library)) {
      progids.push_back(entry.progid);
    }
  }
  return progids;
}

}  // namespace qorv::com
