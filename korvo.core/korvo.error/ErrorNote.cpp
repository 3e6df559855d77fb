/*
 * Ties a note to an error record by wrapping the record's pointer in a new shared_ptr whose
 * deleter holds both, and finds it again by asking for that deleter.
 */
#include "korvo.error/ErrorNote.h"

#include <fmt/format.h>

namespace Korvo {

namespace {

// What the attached pointer's control block holds beside the record: the
// pointer that owned the record before, released with it, and the note.
struct NoteCarrier {
    std::shared_ptr<Error> record;
    std::shared_ptr<const ErrorNote> note;
    // Deletes nothing itself: it gives up the earlier owner, even if weak pointers still hold the
    // control block.
    void operator()(Error*) { record.reset(); }
};

}  // namespace

ErrorNote::ErrorNote(std::string text, unsigned long line, unsigned long column, std::string sourceId)
    : text(std::move(text)), line(line), column(column), sourceId(std::move(sourceId)) {}

ErrorNote::ErrorNote(std::string text, const Error& record)
    : ErrorNote(std::move(text), record.getLine(), record.getColumn(), record.getSourceId()) {}

std::string ErrorNote::format() const {
    if (line == 0) {
        return "note: " + text;
    }
    return fmt::format("{}:{}:{}: note: {}", sourceId, line, column, text);
}

std::shared_ptr<Error> ErrorNote::attach(std::shared_ptr<Error> record, ErrorNote note) {
    if (!record) {
        return record;
    }
    // Taken before the move below, which empties record.
    Error* raw = record.get();
    return std::shared_ptr<Error>(raw, NoteCarrier{std::move(record), std::make_shared<const ErrorNote>(std::move(note))});
}

std::shared_ptr<Error> ErrorNote::attach(std::shared_ptr<Error> record, const std::string& text) {
    if (!record || text.empty()) {
        return record;
    }
    // Reads the position while record is still set; the next line moves it away.
    ErrorNote note(text, *record);
    return attach(std::move(record), std::move(note));
}

std::shared_ptr<const ErrorNote> ErrorNote::of(const std::shared_ptr<Error>& record) {
    // Sees the outermost deleter, so after a second attach the newer note is found.
    const auto* carrier = std::get_deleter<NoteCarrier>(record);
    return carrier ? carrier->note : nullptr;
}

}  // namespace Korvo
