// Numbers as the engine module takes them (KorvoGlue::PythonNumbers): an
// integer argument takes any object with __index__, a real argument any
// object with __float__; neither takes a str or a sequence. Only the engine
// module's own functions take numbers this way: a module that imports it
// keeps its own rules.

// zanNumberResult, SWIG's result code of a read, is in
// python/glue/wrapper/SwigResultCodes.h.
%fragment("zan_numbers", "header") {
%#include "python/glue/interpreter/PythonNumbers.h"
}

%define %zan_number(TYPE, READ, PRECEDENCE)
%typemap(in, fragment="zan_numbers") TYPE {
  const int res = zanNumberResult(KorvoGlue::PythonNumbers::READ($input, $1));
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
}
%typemap(in, fragment="zan_numbers") const TYPE& (TYPE temp) {
  const int res = zanNumberResult(KorvoGlue::PythonNumbers::READ($input, temp));
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  $1 = &temp;
}
%typemap(typecheck, precedence=PRECEDENCE, fragment="zan_numbers") TYPE, const TYPE& {
  TYPE probe;
  $1 = KorvoGlue::PythonNumbers::READ($input, probe) == KorvoGlue::PythonNumbers::Read::Taken ? 1 : 0;
}
%enddef

%zan_number(int, integer, SWIG_TYPECHECK_INTEGER)
%zan_number(unsigned int, integer, SWIG_TYPECHECK_INTEGER)
%zan_number(long, integer, SWIG_TYPECHECK_INTEGER)
%zan_number(size_t, integer, SWIG_TYPECHECK_INTEGER)
%zan_number(float, real, SWIG_TYPECHECK_DOUBLE)
%zan_number(double, real, SWIG_TYPECHECK_DOUBLE)
