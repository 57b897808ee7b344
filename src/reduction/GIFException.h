#pragma once
// The error kind of the reduction image classes and the optimiser's GIF model:
// English texts such as "Color table overflow" or "Invalid image dimensions".
#include "platform/Errors.h"

namespace korbelt::reduction {

class GIFException : public Exception {
public:
    using Exception::Exception;
};

} // namespace korbelt::reduction
