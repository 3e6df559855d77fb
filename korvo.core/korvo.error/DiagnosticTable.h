#pragma once
// The rows of Diagnostics.def, looked up by code: what the formatter words.

namespace Korvo {

struct Diagnostic {
    // The record class that carries a code's details, if any.
    enum class Record { Plain, StringParameter, CycleFound };

    unsigned long code;
    const char* name;        // "SemanticError::CycleFound"
    const char* text;        // message of a plain record
    Record record;
    const char* recordText;  // message of the record class, "{}" for its fields
};

class DiagnosticTable {
public:
    // The row of the code; nullptr for a code outside the table.
    static const Diagnostic* find(unsigned long code);
};

}  // namespace Korvo
