#include "shell/scheme_handler.h"

#include "shell/asset_request.h"
#include "config.h"
#include "sound/binaural_tone.h"

namespace velune {

namespace {

// The default sound tracks are not packed: the host makes each one when the
// page asks for it.
Result<AssetResponse> answer_request(const AssetTable& table, std::string_view uri) {
  if (const auto* tone = sound::tone_for_path(asset_path_of(uri)))
    return Result<AssetResponse>::success(
        {sound::kToneMediaType, sound::render_tone_wav(*tone), std::string(tone->file_name)});
  return answer_asset_request(table, uri);
}
// The page talks to nobody: scripts, styles, fonts, images and connections
// come from the application only. No script runs but the packed modules: the
// page has no inline script or handler, so markup that slipped past escaping
// (an onclick in a stored text) cannot run either. Style attributes are still
// allowed, as the screens colour their marks with them for now. Media may
// come from https (the user's own track links) and blob: (sounds made on the
// device).
constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "font-src 'self'; img-src 'self' data: blob:; connect-src 'self'; "
    "media-src 'self' https: blob:; worker-src 'self'; manifest-src 'self'; frame-src 'self'; "
    "child-src 'self'; object-src 'none'; form-action 'none'; base-uri 'self'";

void finish(WebKitURISchemeRequest* request, guint status, const std::string& media_type,
            std::string content) {
  const gsize length = content.size();
  auto* body = new std::string(std::move(content));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), length, [](gpointer data) { delete static_cast<std::string*>(data); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);

  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, gint64(length));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, media_type.c_str());
  // fetch() sees only real headers, not the content type set above.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", media_type.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "Content-Security-Policy", kContentSecurityPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void app_scheme_request_cb(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& table = *static_cast<const AssetTable*>(user_data);
  Result<AssetResponse> answer = answer_request(table, webkit_uri_scheme_request_get_uri(request));
  if (answer.ok()) {
    finish(request, 200, answer.value().media_type, std::move(answer.value().body));
  } else if (answer.error().code == ErrorCode::NotFound) {
    // A missing file is an ordinary answer the page can test for.
    finish(request, 404, "text/plain", answer.error().text);
  } else {
    // Anything else is a fault of the program: the load fails with it, typed.
    g_warning("%s", answer.error().text.c_str());
    g_autoptr(GError) error = to_gerror(answer.error());
    webkit_uri_scheme_request_finish_error(request, error);
  }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AssetTable& table) {
  webkit_web_context_register_uri_scheme(context, config::kScheme, app_scheme_request_cb,
                                         const_cast<AssetTable*>(&table), nullptr);
}

}  // namespace velune
