// The host's answer to one message from the page, given exactly once: a
// value, or an Error whose text the page's promise rejects with. Dropped
// unanswered, it rejects, so the page's promise always settles.
//
// It holds a JavaScriptCore context and builds values in it, so it is made,
// answered and destroyed on the main thread only; work done elsewhere hands
// it back through run_in_background or the store's worker, which keep it on
// the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "error.h"

namespace velune::bridge {

class PageReply {
 public:
  // WebKitScriptMessageReply has no context of its own; the message's
  // context is the one its reply value must be built in.
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        thread_(g_thread_self()) {}
  ~PageReply() {
    // A context released on another thread can crash the engine later and
    // far from here; say so where it happens.
    if (g_thread_self() != thread_)
      g_critical("A page's reply was released off the main thread");
    fail({ErrorCode::Closed, "Velune se cerró antes de responder"});
    g_object_unref(context_);
  }
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  JSCContext* context() const { return context_; }
  bool answered() const { return reply_ == nullptr; }

  // Does not take `value`.
  void answer(JSCValue* value) {
    if (!reply_) return;
    webkit_script_message_reply_return_value(reply_, value);
    release();
  }
  void answer_null() { answer_owned(jsc_value_new_null(context_)); }
  void answer_text(const std::string& text) {
    answer_owned(jsc_value_new_string(context_, text.c_str()));
  }
  void answer_true() { answer_owned(jsc_value_new_boolean(context_, TRUE)); }
  void answer_done() { answer_owned(jsc_value_new_undefined(context_)); }
  void fail(const Error& error) {
    if (!reply_) return;
    webkit_script_message_reply_return_error_message(reply_, error.text.c_str());
    release();
  }

 private:
  void answer_owned(JSCValue* value) {
    answer(value);
    g_object_unref(value);
  }
  void release() {
    webkit_script_message_reply_unref(reply_);
    reply_ = nullptr;
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  GThread* thread_;
};

}  // namespace velune::bridge
