/*
 * Evaluates JavaScript values in a fresh JavaScriptCore context, passes them to
 * parse_store_request and checks what the parser accepts and what it refuses. A malformed message
 * must be refused with a text that begins with a fixed heading and names the offending field. Its
 * code must be TooBig for oversized text and BadRequest otherwise. A well-formed message must
 * arrive with its operation, key, value, list patch, staging fields and setMany entries intact as
 * UTF-8.
 */
#include "store/store_request.h"

#include <gtest/gtest.h>

#include <string>

namespace velune {
namespace {

// Each test gets its own context, created in SetUp and released in TearDown, so globals made by
// one test's messages never reach another test.
class StoreRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }

  // Evaluates `source` as the message a page would post.
  // A refusal's text is kept in `error`, its code in `code_`.
  std::optional<StoreRequest> parse(const std::string& source, std::string& error) {
    // A length of -1 reads the source up to its terminating NUL; g_autoptr releases the evaluated
    // value when parse returns.
    g_autoptr(JSCValue) message = jsc_context_evaluate(context_, source.c_str(), -1);
    Result<StoreRequest> request = parse_store_request(message);
    // On success the request is moved out of the Result instead of copied.
    if (request.ok()) return std::move(request.value());
    error = request.error().text;
    // code_ is written only on refusal, so after a success it still holds whatever an earlier
    // refusal left.
    code_ = request.error().code;
    return std::nullopt;
  }

  // Holds the code of the latest refusal; it starts as Failed and is never reset between parses
  // within a test.
  ErrorCode code_ = ErrorCode::Failed;

  // Owned by the fixture: set in SetUp, unreferenced in TearDown.
  JSCContext* context_ = nullptr;
};

// Each refusal is checked three ways: by its code, by the fixed heading and by the reason
// fragment. The table covers wrong message shapes, unknown or miscased operations, boxed String
// objects, wrong field types, and fields that do not belong to the operation. It also covers lone
// surrogates in every text field, malformed row lists and the staging rules for setList slices.
TEST_F(StoreRequestTest, MalformedMessagesAreRefusedWithAReason) {
  // The size cases are traced through kMaxStoreText. 'x' repeated kMaxStoreText + 1 times is over
  // by one UTF-16 unit. 'é' repeated kMaxStoreText / 2 + 1 times is within the limit in units, but
  // at two UTF-8 bytes each it exceeds the limit whether kMaxStoreText is even or odd. The value
  // nested 100000 arrays deep must be refused as not a text instead of being walked.
  const struct {
    const char* what;
    std::string source;
    const char* reason;
  } cases[] = {
      {"null", "null", "se esperaba un objeto"},
      {"a text", "'get'", "se esperaba un objeto"},
      {"an array", "[{op: 'get', key: 'k'}]", "se esperaba un objeto"},
      {"a function", "(function () {})", "se esperaba un objeto"},
      {"no op", "({key: 'k'})", "«op» debe ser"},
      {"unknown op", "({op: 'drop', key: 'k'})", "«op» debe ser"},
      {"op in another case", "({op: 'GET', key: 'k'})", "«op» debe ser"},
      {"op not a text", "({op: 1, key: 'k'})", "«op» debe ser"},
      {"op as a String object", "({op: new String('get'), key: 'k'})", "«op» debe ser"},
      {"missing key", "({op: 'get'})", "«key» debe ser un texto"},
      {"key a number", "({op: 'delete', key: 7})", "«key» debe ser un texto"},
      {"key null", "({op: 'get', key: null})", "«key» debe ser un texto"},
      {"missing value", "({op: 'set', key: 'k'})", "«value» debe ser un texto"},
      {"value an object", "({op: 'set', key: 'k', value: {toString() { return 'x'; }}})",
       "«value» debe ser un texto"},
      {"deeply nested value",
       "(() => { let v = 'x'; for (let i = 0; i < 100000; i++) v = [v]; "
       "return {op: 'set', key: 'k', value: v}; })()",
       "«value» debe ser un texto"},
      {"extra field", "({op: 'get', key: 'k', value: 'v'})", "campo inesperado «value» para get"},
      {"extra field on clear", "({op: 'clear', key: 'k'})", "campo inesperado «key» para clear"},
      {"a part asked without saying which", "({op: 'getListPart', key: 'k'})", "«part» debe ser un texto"},
      {"a part given as a number", "({op: 'getListPart', key: 'k', part: 5})", "«part» debe ser un texto"},
      // Refused by its length, before it is turned into UTF-8.
      {"a value one unit over the limit",
       "({op: 'set', key: 'k', value: 'x'.repeat(" + std::to_string(kMaxStoreText + 1) + ")})",
       "«value» es demasiado grande (más de 256 MB)"},
      // Within the limit in UTF-16 units, over it in UTF-8 bytes.
      {"a value over the limit once in UTF-8",
       "({op: 'set', key: 'k', value: 'é'.repeat(" + std::to_string(kMaxStoreText / 2 + 1) + ")})",
       "«value» es demasiado grande"},
      {"lone high surrogate in the value", "({op: 'set', key: 'k', value: 'a\\uD800b'})",
       "«value» contiene un carácter no válido"},
      {"lone low surrogate ending the key", "({op: 'get', key: 'k\\uDC00'})",
       "«key» contiene un carácter no válido"},
      // Every field that names an entry refuses a lone surrogate, whatever
      // the operation.
      {"lone surrogate in a key to read as a list", "({op: 'getList', key: '\\uD800'})",
       "«key» contiene un carácter no válido"},
      {"lone surrogate in a key to write", "({op: 'set', key: 'a\\uDBFFb', value: 'v'})",
       "«key» contiene un carácter no válido"},
      {"lone surrogate in a list's key", "({op: 'setList', key: 'k\\uD800', put: '', texts: ''})",
       "«key» contiene un carácter no válido"},
      {"lone surrogate in a key to delete", "({op: 'delete', key: '\\uDC00k'})",
       "«key» contiene un carácter no válido"},
      {"lone surrogate in a key to set aside", "({op: 'setAside', key: 'k\\uD800'})",
       "«key» contiene un carácter no válido"},
      {"lone surrogate in a snapshot's reason", "({op: 'snapshot', reason: 'perfil\\uD800'})",
       "«reason» contiene un carácter no válido"},
      {"lone surrogate in the name to restore", "({op: 'restoreSnapshot', name: '\\uDFFF.db'})",
       "«name» contiene un carácter no válido"},
      {"lone surrogate in a key of setMany",
       "({op: 'setMany', entries: [['a', '1'], ['b\\uD800', '2']]})",
       "«entries[1][0]» contiene un carácter no válido"},
      {"lone surrogate in a value of setMany", "({op: 'setMany', entries: [['a', '\\uD800']]})",
       "«entries[0][1]» contiene un carácter no válido"},
      {"a value of setMany not a text", "({op: 'setMany', entries: [['a', 1]]})",
       "«entries[0][1]» debe ser un texto"},
      {"setMany's entries not pairs", "({op: 'setMany', entries: ['a']})",
       "«entries» debe ser una lista de pares de textos"},
      {"put not a text", "({op: 'setList', key: 'k', put: ['0'], texts: '1'})",
       "«put» debe ser un texto"},
      {"texts missing", "({op: 'setList', key: 'k', put: '0'})", "«texts» debe ser un texto"},
      {"row id in capitals", "({op: 'setList', key: 'k', put: 'A', texts: '1'})",
       "«put» contiene una fila no válida"},
      {"row id too long", "({op: 'setList', key: 'k', put: '0123456789abcdefg', texts: '1'})",
       "«put» contiene una fila no válida"},
      {"fewer texts than rows", "({op: 'setList', key: 'k', put: '0,1,2', texts: '1\\n2'})",
       "un texto por cada fila"},
      {"texts without rows", "({op: 'setList', key: 'k', put: '', texts: '1'})",
       "un texto por cada fila"},
      {"lone surrogate in a record", "({op: 'setList', key: 'k', put: '0', texts: '\"\\uD83D\"'})",
       "«texts» contiene un carácter no válido"},
      {"order a list", "({op: 'setList', key: 'k', put: '', texts: '', order: ['0']})",
       "«order» debe ser un texto"},
      {"order with an empty row", "({op: 'setList', key: 'k', put: '', texts: '', order: '0,,1'})",
       "«order» contiene una fila no válida"},
      {"rows placed beside a whole order",
       "({op: 'setList', key: 'k', put: '1', texts: '1', order: '0,1', place: '1:0'})",
       "«drop» y «place» no van con «order»"},
      {"a place without the row before it", "({op: 'setList', key: 'k', put: '1', texts: '1', place: '1'})",
       "«place» debe ser un texto de pares"},
      {"a place after a row id in capitals",
       "({op: 'setList', key: 'k', put: '1', texts: '1', place: '1:A'})", "«place» debe ser un texto de pares"},
      {"drop with an empty row", "({op: 'setList', key: 'k', put: '', texts: '', drop: '0,'})",
       "«drop» contiene una fila no válida"},
      {"a slice without its save's name", "({op: 'setList', key: 'k', put: '', texts: '', slice: 0})",
       "«slice» y «commit» van solo con «stage»"},
      {"a commit without its save's name", "({op: 'setList', key: 'k', put: '', texts: '', commit: true})",
       "«slice» y «commit» van solo con «stage»"},
      {"a save's name with capitals", "({op: 'setList', key: 'k', put: '', texts: '', stage: 'A1', slice: 0})",
       "«stage» debe ser un nombre"},
      {"a save's name too long",
       "({op: 'setList', key: 'k', put: '', texts: '', stage: '" + std::string(33, 'a') + "', slice: 0})",
       "«stage» debe ser un nombre"},
      {"a slice without its number", "({op: 'setList', key: 'k', put: '', texts: '', stage: 't'})",
       "«slice» debe ser el número de la parte"},
      {"a slice numbered as a text", "({op: 'setList', key: 'k', put: '', texts: '', stage: 't', slice: '0'})",
       "«slice» debe ser el número de la parte"},
      {"a slice numbered in fractions",
       "({op: 'setList', key: 'k', put: '', texts: '', stage: 't', slice: 1.5})", "«slice» debe ser el número"},
      {"a negative slice", "({op: 'setList', key: 'k', put: '', texts: '', stage: 't', slice: -1})",
       "«slice» debe ser el número"},
      {"commit as a text",
       "({op: 'setList', key: 'k', put: '', texts: '', stage: 't', slice: 1, commit: 'true'})",
       "«commit» solo puede ser true"},
      {"an order in a slice before the last",
       "({op: 'setList', key: 'k', put: '', texts: '', order: '0', stage: 't', slice: 0})",
       "van solo en la última parte"},
      {"rows placed in a slice before the last",
       "({op: 'setList', key: 'k', put: '1', texts: '1', place: '1:', stage: 't', slice: 0})",
       "van solo en la última parte"},
      {"commit false", "({op: 'setList', key: 'k', put: '', texts: '', stage: 't', slice: 0, commit: false})",
       "«commit» solo puede ser true"},
      {"a stage on another operation", "({op: 'set', key: 'k', value: '', stage: 't'})",
       "campo inesperado «stage»"},
  };
  // The string sources are built with std::string so the size limit can be spliced into them
  // through std::to_string.
  for (const auto& c : cases) {
    // Labels every expectation below with the case's description.
    SCOPED_TRACE(c.what);
    std::string error;
    // A refusal must give no request at all, never a partial one.
    EXPECT_FALSE(parse(c.source, error).has_value());
    // Only size refusals, recognised by the "demasiado grande" fragment, must carry TooBig; every
    // other refusal must carry BadRequest.
    const bool too_big = std::string_view(c.reason).find("demasiado grande") != std::string_view::npos;
    EXPECT_EQ(code_, too_big ? ErrorCode::TooBig : ErrorCode::BadRequest) << error;
    // rfind starting at position 0 is a prefix test: every refusal text must begin with the same
    // rejection heading.
    EXPECT_EQ(error.rfind("Petición al diario rechazada: ", 0), 0u) << error;
    // The fragment may sit anywhere after the heading, so a case can match on part of a longer
    // reason.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Each parse reuses the same error string, which is written only when a parse is refused.
TEST_F(StoreRequestTest, WellFormedMessagesArriveWhole) {
  std::string error;
  // The value holds an escaped NUL, an em dash and a four-byte emoji, so the conversion to UTF-8
  // must neither stop at the NUL nor split the emoji.
  auto set = parse("({op: 'set', key: 'dj_Sueños_cfg', value: 'a\\u0000b — 🌙'})", error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->operation, find_store_operation("set"));
  EXPECT_EQ(set->key, "dj_Sueños_cfg");
  // This is 12 bytes: 'a', NUL, 'b' and a space make 4, the em dash adds 3 to reach 7, a space
  // makes 8 and the moon emoji adds 4. The length is passed explicitly because the literal
  // contains a NUL.
  EXPECT_EQ(set->value, std::string("a\0b — 🌙", 12));

  // put lists row ids separated by commas and texts holds one record per row separated by
  // newlines, so row "0" gets the JSON object and row "z1" gets the text null.
  auto list = parse(
      "({op: 'setList', key: 'dj_default_dreams', put: '0,z1', texts: '{\"t\":\"é\"}\\nnull', "
      "order: '0,z1'})",
      error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->operation, find_store_operation("setList"));
  // One put pair per listed row, in the order the ids were given.
  ASSERT_EQ(list->patch.put.size(), 2u);
  EXPECT_EQ(list->patch.put[0], std::make_pair(std::string("0"), std::string("{\"t\":\"é\"}")));
  // order is split on commas into row ids, keeping the given sequence.
  EXPECT_EQ(list->patch.order, (std::vector<std::string>{"0", "z1"}));

  // Leaving order out and passing order: null must both leave it unset, meaning only the changed
  // rows were sent.
  for (const char* source : {"({op: 'setList', key: 'k', put: '', texts: ''})",
                             "({op: 'setList', key: 'k', put: '', texts: '', order: null})"}) {
    auto changed_only = parse(source, error);
    ASSERT_TRUE(changed_only) << error;
    EXPECT_FALSE(changed_only->patch.order.has_value()) << source;
  }
  // Without order, drop names rows to remove and place pairs each row with the row before it; "n:"
  // gives an empty second element and "m:z1" puts m after z1.
  auto placed = parse("({op: 'setList', key: 'k', put: 'n,m', texts: '1\\n2', drop: 'a,b', place: 'n:,m:z1'})",
                       error);
  ASSERT_TRUE(placed) << error;
  EXPECT_FALSE(placed->patch.order.has_value());
  EXPECT_EQ(placed->patch.drop, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(placed->patch.place, (std::vector<std::pair<std::string, std::string>>{{"n", ""}, {"m", "z1"}}));
  // No stage means the patch is applied whole rather than collected as a slice.
  EXPECT_FALSE(placed->patch.stage.has_value());
  // This is one part of a staged save: stage names the save, slice numbers the part from 0, and
  // commit is false when absent.
  auto slice = parse("({op: 'setList', key: 'k', put: 'n', texts: '1', stage: 'x9', slice: 0})", error);
  ASSERT_TRUE(slice) << error;
  ASSERT_TRUE(slice->patch.stage.has_value());
  EXPECT_EQ(slice->patch.stage->token, "x9");
  EXPECT_EQ(slice->patch.stage->slice, 0u);
  EXPECT_FALSE(slice->patch.stage->commit);
  // Only the part marked commit: true is the last, so it alone may carry drop, place or order;
  // here drop is accepted alongside slice 12.
  auto last = parse("({op: 'setList', key: 'k', put: '', texts: '', drop: 'a', stage: 'x9', slice: 12, commit: true})",
                    error);
  ASSERT_TRUE(last) << error;
  EXPECT_EQ(last->patch.stage->slice, 12u);
  EXPECT_TRUE(last->patch.stage->commit);
  EXPECT_EQ(last->patch.drop, std::vector<std::string>{"a"});
  // An empty order string is an explicit empty order, unlike an omitted order, which stays unset.
  auto emptied = parse("({op: 'setList', key: 'k', put: '', texts: '', order: ''})", error);
  ASSERT_TRUE(emptied) << error;
  EXPECT_EQ(emptied->patch.order, std::vector<std::string>{});

  // entries is an array of two-element string arrays, kept in the given order and converted to
  // UTF-8.
  auto many = parse("({op: 'setMany', entries: [['dj_a', '[]'], ['dj_b', '🌙']]})", error);
  ASSERT_TRUE(many) << error;
  EXPECT_EQ(many->entries, (std::vector<std::pair<std::string, std::string>>{{"dj_a", "[]"},
                                                                             {"dj_b", "🌙"}}));
  // restoreSnapshot's name arrives in the request's value field.
  auto restore = parse("({op: 'restoreSnapshot', name: 'diaria-2026-12-16.db'})", error);
  ASSERT_TRUE(restore) << error;
  EXPECT_EQ(restore->value, "diaria-2026-12-16.db");

  // clear takes no fields besides op.
  auto clear = parse("({op: 'clear'})", error);
  ASSERT_TRUE(clear) << error;
  EXPECT_EQ(clear->operation, find_store_operation("clear"));
}

}  // namespace
}  // namespace velune
