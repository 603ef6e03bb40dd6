#pragma once

#include <vector>

#include "contract/com_object.h"
#include "contract/module_description.h"

namespace qorv::host {

// The message numbers a plug-in asked for, in the order it added them.
class MessageList final : public com::ComObject<com::IMessageList> {
 public:
  com::HRESULT Add(int32_t message) override;
  com::HRESULT get_Count(int32_t* count) override;
  // An index outside 1 to Count fails with E_INVALIDARG.
  com::HRESULT Item(int32_t index, int32_t* message) override;

 private:
  std::vector<int32_t> messages_;
};

}  // namespace qorv::host
