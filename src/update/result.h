// The update service reports its failures as the host's one error type.
#pragma once

#include "error.h"

namespace velune::update {

using velune::Done;
using velune::Error;
using velune::ErrorCode;
using velune::Result;

}  // namespace velune::update
