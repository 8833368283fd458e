// A value or the text of the failure that prevented it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace velune::update {

template <typename T>
class Result {
 public:
  static Result success(T value) {
    Result result;
    result.value_ = std::move(value);
    return result;
  }
  static Result failure(std::string text) {
    Result result;
    result.error_ = std::move(text);
    return result;
  }

  bool ok() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  T& value() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

// For operations that give nothing back but may fail.
struct Done {};

}  // namespace velune::update
