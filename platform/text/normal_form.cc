/*
 * Brings UTF-8 text into Unicode normalization form C through ICU's normalizer. The input comes
 * back unchanged when it is ASCII or not valid UTF-8, or when ICU reports a failure.
 */
#include "platform/text/normal_form.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "platform/text/utf8.h"

namespace qorv::platform::normal_form {

std::string Composed(std::string_view utf8) {
  // ASCII is already composed, so ICU is skipped.
  if (utf8::IsAscii(utf8) || !utf8::IsValid(utf8)) return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(utf8);
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  const icu::UnicodeString composed = nfc->normalize(text, status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out;
  composed.toUTF8String(out);
  return out;
}

}  // namespace qorv::platform::normal_form
