/*
 * Keeps the message numbers a plug-in registers, in order and with repeats, and reads them back by
 * count and one-based index.
 */
#include "host/objects/message_list.h"

#include "contract/guarded_call.h"

namespace qorv::host {

com::HRESULT MessageList::Add(int32_t message) {
  return com::GuardedCall([&] { messages_.push_back(message); });
}

com::HRESULT MessageList::get_Count(int32_t* count) {
  return com::GuardedAnswer(count, [&] { return static_cast<int32_t>(messages_.size()); });
}

com::HRESULT MessageList::Item(int32_t index, int32_t* message) {
  if (!message) return com::E_POINTER;
  // On failure *message is left as it was.
  if (index < 1 || static_cast<size_t>(index) > messages_.size()) return com::E_INVALIDARG;
  *message = messages_[static_cast<size_t>(index - 1)];
  return com::S_OK;
}

}  // namespace qorv::host
