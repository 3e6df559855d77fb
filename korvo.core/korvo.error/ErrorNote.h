#pragma once
// A note under a diagnostic: one more line that names what was wrong and,
// where one is close, the fix ("did you mean mass?"). It has a position of
// its own, the record's unless it points elsewhere (the member that set a
// value which the record reports at its body, the first of two definitions).
//
// Records stay as they are. A note travels with the pointer that owns its
// record instead: `attach` gives a pointer to the same record whose control
// block also holds the note, and every copy of that pointer (a reporter's
// list, a load's result, a Python proxy) finds it with `of`. Notes are only
// made where an error is reported, so a load without errors makes none.

#include <memory>
#include <string>

#include "korvo.error/Error.h"

namespace Korvo {

class ErrorNote {
public:
    ErrorNote(std::string text, unsigned long line, unsigned long column, std::string sourceId);
    // A note at the record's own position.
    ErrorNote(std::string text, const Error& record);

    const std::string& getText() const { return text; }
    unsigned long getLine() const { return line; }
    unsigned long getColumn() const { return column; }
    const std::string& getSourceId() const { return sourceId; }

    // "<source id>:<line>:<column>: note: <text>", as it is printed under
    // its record; "note: <text>" for a note without a position (line 0).
    std::string format() const;

    // The record, with the note travelling alongside. A null record stays null.
    static std::shared_ptr<Error> attach(std::shared_ptr<Error> record, ErrorNote note);
    // The same, with the note at the record's position; an empty text attaches nothing.
    static std::shared_ptr<Error> attach(std::shared_ptr<Error> record, const std::string& text);
    // The note that travels with this pointer to a record, or null.
    static std::shared_ptr<const ErrorNote> of(const std::shared_ptr<Error>& record);

private:
    std::string text;
    unsigned long line;
    unsigned long column;
    std::string sourceId;
};

}  // namespace Korvo
