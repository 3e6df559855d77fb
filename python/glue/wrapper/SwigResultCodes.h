#pragma once

// SWIG's result codes for the glue's own outcomes. Needs the wrapper's
// runtime (SWIG_TypeError and the rest).

#include "python/glue/Refusal.h"
#include "python/glue/interpreter/PythonNumbers.h"

namespace {

// The Python exception a refusal arrives as.
inline int korvoRefusalError(const KorvoGlue::Refusal& refusal) {
    return refusal.kind == KorvoGlue::Refusal::Kind::Type ? SWIG_TypeError : SWIG_ValueError;
}

// SWIG's result code of a number's read.
inline int zanNumberResult(KorvoGlue::PythonNumbers::Read read) {
    switch (read) {
    case KorvoGlue::PythonNumbers::Read::Taken:
        return SWIG_OK;
    case KorvoGlue::PythonNumbers::Read::OutOfRange:
        return SWIG_OverflowError;
    default:
        return SWIG_TypeError;
    }
}

}  // namespace
