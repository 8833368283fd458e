#include "store/store_request.h"

#include <string>
#include <string_view>
#include <utility>

namespace velune {

namespace {

// JavaScriptCore turns a text into UTF-8 by stopping at the first lone
// surrogate, so a malformed text would arrive cut short and be stored as if
// whole. The page's own `length` (an own property of every string, which no
// page script can redefine) tells how many UTF-16 units the text really has.
size_t utf16_units(std::string_view utf8) {
  size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

enum class TextError { None, NotText, TooBig, LoneSurrogate };

// Reads a text field into the engine's own UTF-8 copy, without another.
TextError read_bytes(JSCValue* value, GBytes*& out) {
  out = nullptr;
  if (!value || !jsc_value_is_string(value)) return TextError::NotText;
  g_autoptr(JSCValue) length = jsc_value_object_get_property(value, "length");
  const double units = length && jsc_value_is_number(length) ? jsc_value_to_double(length) : -1;
  // Every UTF-16 unit takes at least one byte of UTF-8, so a text over the
  // limit in units is refused before the engine makes a UTF-8 copy of it.
  if (units < 0 || units > static_cast<double>(kMaxStoreText)) return TextError::TooBig;
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(value);
  if (!bytes) return TextError::NotText;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (size > kMaxStoreText) return TextError::TooBig;
  if (utf16_units(std::string_view(data ? data : "", size)) != static_cast<size_t>(units))
    return TextError::LoneSurrogate;
  out = static_cast<GBytes*>(g_steal_pointer(&bytes));
  return TextError::None;
}

std::string_view view_of(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return {data ? data : "", size};
}

TextError read_text(JSCValue* value, std::string& out) {
  g_autoptr(GBytes) bytes = nullptr;
  const TextError problem = read_bytes(value, bytes);
  if (problem == TextError::None) out.assign(view_of(bytes));
  return problem;
}

// Says, after kRefusedText, what is wrong with the text field `label`.
std::string text_error(TextError problem, const std::string& label) {
  switch (problem) {
    case TextError::None:
      break;
    case TextError::NotText:
      return label + std::string(kNotTextText);
    case TextError::TooBig:
      return label + too_big_text();
    case TextError::LoneSurrogate:
      return label + std::string(kLoneSurrogateText);
  }
  return {};
}

// The refusal of the text field `label`: too big, or not a text.
Error text_failure(TextError problem, const std::string& label) {
  return {problem == TextError::TooBig ? ErrorCode::TooBig : ErrorCode::BadRequest,
          std::string(kRefusedText) + text_error(problem, label)};
}

bool text_field(JSCValue* object, const char* name, std::string& out, Error& error) {
  g_autoptr(JSCValue) property = jsc_value_object_get_property(object, name);
  const TextError problem = read_text(property, out);
  if (problem == TextError::None) return true;
  error = text_failure(problem, std::string("«") + name + "»");
  return false;
}

// Splits "a,b,c" into row ids; an empty text is an empty list.
bool split_rows(const std::string& text, std::vector<std::string>& ids) {
  size_t start = 0;
  while (!text.empty() && start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string id = text.substr(start, end - start);
    if (!is_valid_row_id(id)) return false;
    ids.push_back(std::move(id));
    start = end + 1;
  }
  return true;
}

// The records arrive as two texts, their row ids joined by "," and their
// JSON texts joined by a line feed, which JSON text never holds unescaped:
// two conversions per message instead of several per record.
bool parse_put(JSCValue* message, ListPatch& patch, Error& error) {
  std::string ids_text;
  if (!text_field(message, "put", ids_text, error)) return false;
  // The records' texts are cut straight from the engine's copy: a whole
  // journal is copied once here, not twice.
  g_autoptr(JSCValue) texts_value = jsc_value_object_get_property(message, "texts");
  g_autoptr(GBytes) texts_bytes = nullptr;
  if (const TextError problem = read_bytes(texts_value, texts_bytes); problem != TextError::None) {
    error = text_failure(problem, "«texts»");
    return false;
  }
  const std::string_view texts = view_of(texts_bytes);
  std::vector<std::string> ids;
  if (!split_rows(ids_text, ids)) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«put» contiene una fila no válida"};
    return false;
  }
  patch.put.reserve(ids.size());
  size_t start = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const size_t end = i + 1 == ids.size() ? texts.size() : texts.find('\n', start);
    if (end == std::string_view::npos) break;
    patch.put.emplace_back(std::move(ids[i]), std::string(texts.substr(start, end - start)));
    start = end + 1;
  }
  if (patch.put.size() != ids.size() || (ids.empty() && !texts.empty()) ||
      (!ids.empty() && start != texts.size() + 1)) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«texts» debe tener un texto por cada fila de «put»"};
    return false;
  }
  return true;
}

bool parse_order(JSCValue* message, ListPatch& patch, Error& error) {
  g_autoptr(JSCValue) order = jsc_value_object_get_property(message, "order");
  if (!order || jsc_value_is_undefined(order) || jsc_value_is_null(order)) return true;
  std::string text;
  std::vector<std::string> ids;
  if (read_text(order, text) != TextError::None) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«order» debe ser un texto de filas separadas por comas"};
    return false;
  }
  if (!split_rows(text, ids)) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«order» contiene una fila no válida"};
    return false;
  }
  patch.order = std::move(ids);
  return true;
}

// Rows removed, "a,b", and new rows placed, "new:after,new:after" (after
// empty for the list's start): a list that only gained or lost a few rows
// needs no order.
bool parse_placing(JSCValue* message, ListPatch& patch, Error& error) {
  const auto present = [&](const char* name) {
    g_autoptr(JSCValue) value = jsc_value_object_get_property(message, name);
    return value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value);
  };
  const bool drop = present("drop"), place = present("place");
  if (!drop && !place) return true;
  if (patch.order) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«drop» y «place» no van con «order»"};
    return false;
  }
  std::string text;
  if (drop) {
    if (!text_field(message, "drop", text, error)) return false;
    if (!split_rows(text, patch.drop)) {
      error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«drop» contiene una fila no válida"};
      return false;
    }
  }
  if (place) {
    if (!text_field(message, "place", text, error)) return false;
    for (size_t start = 0; !text.empty() && start <= text.size();) {
      size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      const std::string pair = text.substr(start, end - start);
      const size_t colon = pair.find(':');
      std::string id = pair.substr(0, colon), after = colon == std::string::npos ? "" : pair.substr(colon + 1);
      if (colon == std::string::npos || !is_valid_row_id(id) || (!after.empty() && !is_valid_row_id(after))) {
        error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«place» debe ser un texto de pares «fila:anterior» separados por comas"};
        return false;
      }
      patch.place.emplace_back(std::move(id), std::move(after));
      start = end + 1;
    }
  }
  return true;
}

// A save in slices: "stage" names it, "slice" numbers this message from 0,
// and "commit": true marks the last one, which alone may carry the order or
// the placing.
bool parse_stage(JSCValue* message, ListPatch& patch, Error& error) {
  g_autoptr(JSCValue) token = jsc_value_object_get_property(message, "stage");
  g_autoptr(JSCValue) slice = jsc_value_object_get_property(message, "slice");
  g_autoptr(JSCValue) commit = jsc_value_object_get_property(message, "commit");
  const auto absent = [](JSCValue* value) { return !value || jsc_value_is_undefined(value); };
  const auto refuse = [&](const char* why) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + why};
    return false;
  };
  if (absent(token)) {
    if (!absent(slice) || !absent(commit)) return refuse("«slice» y «commit» van solo con «stage»");
    return true;
  }
  ListStage stage;
  if (read_text(token, stage.token) != TextError::None || !is_valid_stage_token(stage.token))
    return refuse("«stage» debe ser un nombre de 1 a 32 letras minúsculas o cifras");
  const double number = slice && jsc_value_is_number(slice) ? jsc_value_to_double(slice) : -1;
  if (!(number >= 0 && number <= 999999999 && number == static_cast<double>(static_cast<size_t>(number))))
    return refuse("«slice» debe ser el número de la parte, un entero desde 0");
  stage.slice = static_cast<size_t>(number);
  if (!absent(commit)) {
    if (!jsc_value_is_boolean(commit) || !jsc_value_to_boolean(commit))
      return refuse("«commit» solo puede ser true");
    stage.commit = true;
  }
  if (!stage.commit && (patch.order || !patch.drop.empty() || !patch.place.empty()))
    return refuse("«order», «drop» y «place» van solo en la última parte, la que lleva «commit»");
  patch.stage = std::move(stage);
  return true;
}

}  // namespace

std::string too_big_text() {
  return " es demasiado grande (más de " + std::to_string(kMaxStoreText / (1024 * 1024)) + " MB)";
}

namespace {

std::optional<StoreRequest> parse(JSCValue* message, Error& error) {
  if (!message || !jsc_value_is_object(message) || jsc_value_is_array(message) ||
      jsc_value_is_function(message)) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "se esperaba un objeto"};
    return std::nullopt;
  }
  std::string op;
  g_autoptr(JSCValue) op_value = jsc_value_object_get_property(message, "op");
  const StoreOperation* shape =
      read_text(op_value, op) == TextError::None ? find_store_operation(op) : nullptr;
  if (!shape) {
    error = {ErrorCode::BadRequest, std::string(kRefusedText) + "«op» debe ser " + store_operation_names()};
    return std::nullopt;
  }

  g_auto(GStrv) names = jsc_value_object_enumerate_properties(message);
  for (char** name = names; name && *name; ++name) {
    const std::string_view field = *name;
    const bool allowed =
        field == "op" || (!shape->key_field.empty() && field == shape->key_field) ||
        (!shape->text_field.empty() && field == shape->text_field) ||
        ((field == "put" || field == "texts" || field == "order" || field == "drop" ||
          field == "place" || field == "stage" || field == "slice" || field == "commit") &&
         shape->list_fields) ||
        (field == "entries" && shape->entries_field);
    if (!allowed) {
      error = {ErrorCode::BadRequest, std::string(kRefusedText) + "campo inesperado «" + std::string(field) + "» para " +
              std::string(shape->name)};
      return std::nullopt;
    }
  }

  StoreRequest request;
  request.operation = shape;
  if (!shape->key_field.empty() && !text_field(message, "key", request.key, error))
    return std::nullopt;
  if (!shape->text_field.empty() &&
      !text_field(message, std::string(shape->text_field).c_str(), request.value, error))
    return std::nullopt;
  if (shape->entries_field) {
    g_autoptr(JSCValue) list = jsc_value_object_get_property(message, "entries");
    const Error bad{ErrorCode::BadRequest,
                    std::string(kRefusedText) + "«entries» debe ser una lista de pares de textos"};
    if (!list || !jsc_value_is_array(list)) {
      error = bad;
      return std::nullopt;
    }
    g_autoptr(JSCValue) length = jsc_value_object_get_property(list, "length");
    const int count = jsc_value_to_int32(length);
    for (int i = 0; i < count; ++i) {
      g_autoptr(JSCValue) pair = jsc_value_object_get_property_at_index(list, guint(i));
      if (!pair || !jsc_value_is_array(pair)) {
        error = bad;
        return std::nullopt;
      }
      std::string texts[2];
      for (guint part = 0; part < 2; ++part) {
        g_autoptr(JSCValue) field = jsc_value_object_get_property_at_index(pair, part);
        const TextError problem = read_text(field, texts[part]);
        if (problem != TextError::None) {
          error = text_failure(problem, "«entries[" + std::to_string(i) + "][" +
                                            std::to_string(part) + "]»");
          return std::nullopt;
        }
      }
      request.entries.emplace_back(std::move(texts[0]), std::move(texts[1]));
    }
  }
  if (shape->list_fields) {
    if (!parse_put(message, request.patch, error)) return std::nullopt;
    if (!parse_order(message, request.patch, error)) return std::nullopt;
    if (!parse_placing(message, request.patch, error)) return std::nullopt;
    if (!parse_stage(message, request.patch, error)) return std::nullopt;
  }
  return request;
}

}  // namespace

Result<StoreRequest> parse_store_request(JSCValue* message) {
  Error error;
  std::optional<StoreRequest> request = parse(message, error);
  if (!request) return Result<StoreRequest>::failure(std::move(error));
  return Result<StoreRequest>::success(std::move(*request));
}

}  // namespace velune
