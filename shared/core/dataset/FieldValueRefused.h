#pragma once
// The refusal of a value by its field (DataSetField.h): a text that is no
// value of the field's type, longer than its declared size, a number out of
// its range or a value its lookup list lacks. Its message names the field by
// its label; the exception box tells it in those words (GlobalUMessages.h).
// Other conversions (readers of files and XML) raise a plain EConvertError.

#include "DataSetField.h"
#include "corvex_global.h"

class CORVEX_EXPORT EFieldValueRefused : public EConvertError {
public:
  using EConvertError::EConvertError;
};
