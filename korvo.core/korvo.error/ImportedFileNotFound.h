/*
 * Declares a record type that adds no data to its base, so code can recognise this error by class
 * as well as by code; the parameter is read through getStringParameter.
 */
#pragma once
// An import whose file does not exist (code 10023).

#include "korvo.error/StringParameterError.h"

namespace Korvo {

class ImportedFileNotFound : public StringParameterError {
public:
    ImportedFileNotFound(unsigned long line, unsigned long column, const std::string& sourceId, const std::string& parameter);
    ~ImportedFileNotFound() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& parameter);
};

}  // namespace Korvo
