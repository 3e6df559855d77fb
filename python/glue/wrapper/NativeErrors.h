#pragma once

// The translation of native exceptions into Python errors, in one function
// that each wrapper's single catch-all calls, rather than a handler for
// every kind in every wrapper. Needs the wrapper's runtime and, in a module
// with directors, Swig::DirectorException.

#include <cxxabi.h>
#include <exception>

#include "python/glue/PythonErrorPending.h"
#include "python/glue/Refusal.h"
#include "python/glue/wrapper/SwigResultCodes.h"

namespace {

// Sets the Python error of the exception being handled: a refusal as its
// own kind, any other native exception as RuntimeError with its text. A
// director's exception and glue code that set a Python error keep that
// error. A thread that the interpreter ends while it waits in native code
// unwinds on, untouched.
[[gnu::noinline, gnu::cold]] void korvoSetNativeError() {
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        throw;
    }
#ifdef SWIG_DIRECTORS
    catch (const Swig::DirectorException&) {
    }
#endif
    catch (const KorvoGlue::PythonErrorPending&) {
    } catch (const KorvoGlue::Refusal& refusal) {
        SWIG_Error(korvoRefusalError(refusal), refusal.what());
    } catch (const std::exception& error) {
        SWIG_Error(SWIG_RuntimeError, error.what());
    } catch (...) {
        SWIG_Error(SWIG_RuntimeError, "unknown native exception");
    }
}

}  // namespace
