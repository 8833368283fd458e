// Checks a message the page posted to the journal store and turns it into a
// request. Needs only JavaScriptCore, so it is tested without a display.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.h"
#include "store/store_operations.h"

namespace velune {

// The largest text one message may carry in a single field, in UTF-8 bytes
// and in UTF-16 units alike: far above a journal of 100,000 dreams (about
// 160 MB of JSON). The page's wrapper refuses a longer text before posting.
inline constexpr size_t kMaxStoreText = 256u * 1024 * 1024;

// Texts of a refused request, said alike by the host and by the page's side
// of the channel: the start of every refusal, and what can be wrong with a
// text field (each follows the field's name).
inline constexpr std::string_view kRefusedText = "Petición al diario rechazada: ";
inline constexpr std::string_view kNotTextText = " debe ser un texto";
inline constexpr std::string_view kLoneSurrogateText =
    " contiene un carácter no válido (un sustituto UTF-16 suelto)";
// " es demasiado grande (más de 256 MB)".
std::string too_big_text();

// Accepts exactly the shapes the table of operations declares, with texts
// for keys and values; a list's changes arrive as put: "row,row,...",
// texts: "text\ntext..." and order?: "row,row,..." | null (or drop and
// place), with stage, slice and commit for a save in slices, and setMany's
// entries as [[key, value], ...]. Anything else is refused (BadRequest, or
// TooBig for a text over the limit) with a Spanish text saying what was
// wrong. The message comes from the untrusted web process: nothing in it is
// assumed.
Result<StoreRequest> parse_store_request(JSCValue* message);

}  // namespace velune
