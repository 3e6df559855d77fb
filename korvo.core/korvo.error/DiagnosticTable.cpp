/*
 * Expands Diagnostics.def into a constant array and searches it from the front, so the first row
 * with a matching code wins.
 */
#include "korvo.error/DiagnosticTable.h"

namespace Korvo {

namespace {

using Record = Diagnostic::Record;

// Both macros turn a row into one initialiser; a semantic row named CycleFound, for example, gets
// the name "SemanticError::CycleFound".
constexpr Diagnostic kDiagnostics[] = {
#define KORVO_SYNTAX_ERROR(Name, Code, Text, RecordClass, RecordText) \
    {Code, "SyntaxError::" #Name, Text, Record::RecordClass, RecordText},
#define KORVO_SEMANTIC_ERROR(Name, Code, Text, RecordClass, RecordText) \
    {Code, "SemanticError::" #Name, Text, Record::RecordClass, RecordText},
#include "korvo.error/Diagnostics.def"
#undef KORVO_SYNTAX_ERROR
#undef KORVO_SEMANTIC_ERROR
};

}  // namespace

const Diagnostic* DiagnosticTable::find(unsigned long code) {
    for (const auto& diagnostic : kDiagnostics) {
        if (diagnostic.code == code) {
            // The array has static storage, so callers may keep this pointer.
            return &diagnostic;
        }
    }
    return nullptr;
}

}  // namespace Korvo
