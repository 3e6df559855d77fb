// What a script needs of the core loading API beside the loading functions:
// loading contexts, the numbered error records, import plugins, documents,
// and new objects of the standard model types.

%{
#include "python/glue/wrapper/LoadingMembers.h"
%}

%shared_ptr(Korvo::Error)
%shared_ptr(Korvo::ErrorNote)
%shared_ptr(Korvo::ErrorReporter)
%shared_ptr(Korvo::Document)
%shared_ptr(Korvo::Plugin)
%shared_ptr(Korvo::Plugins::Urdf::UrdfPlugin)

namespace Korvo {

// A numbered diagnostic {code, line, column, source id}; str() words it as
// a load prints it.
class Error {
public:
    Error(unsigned long code, unsigned long line, unsigned long column, const std::string& sourceId);
    virtual ~Error();
    unsigned long getErrorCode() const;
    unsigned long getLine() const;
    unsigned long getColumn() const;
    std::string getSourceId() const;
};

typedef std::vector<std::shared_ptr<Korvo::Error>> Errors;

// The line under an error's message that names the offender and, where one
// is close, the fix; its position is the error's own unless it points
// elsewhere. str() words it as a load prints it.
class ErrorNote {
public:
    ErrorNote(std::string text, unsigned long line, unsigned long column, std::string sourceId);
    const std::string& getText() const;
    unsigned long getLine() const;
    unsigned long getColumn() const;
    const std::string& getSourceId() const;
};

// Collects the errors of one run, in report order.
class ErrorReporter {
public:
    ErrorReporter();
    void reportError(std::shared_ptr<Korvo::Error> error);
    size_t getErrorCount() const;
};

// A Korvo document (a syntax tree); str() prints it as model text.
class Document {
private:
    Document();
};

// An import plugin: turns a foreign file into a Korvo document.
class Plugin {
public:
    virtual std::vector<std::string> extensions() = 0;
    virtual bool keyShouldBeSource() = 0;
    virtual ~Plugin();
};

namespace Plugins::Urdf {
// The import plugin for URDF robot descriptions.
class UrdfPlugin : public Korvo::Plugin {
public:
    UrdfPlugin();
    std::vector<std::string> extensions() override;
    bool keyShouldBeSource() override;
};
}

}  // namespace Korvo

%korvo_list(ErrorVector, std::shared_ptr<Korvo::Error>)

%extend Korvo::Error {
    std::string __str__() { return korvoErrorText(*$self); }
    // The note of the error (getNote, from korvo/_members.py), which travels
    // with the error's owner.
    static std::shared_ptr<Korvo::ErrorNote> noteOf(const std::shared_ptr<Korvo::Error>& error) {
        return korvoNoteOf(error);
    }
}
%extend Korvo::ErrorNote {
    std::string __str__() { return $self->format(); }
}
%extend Korvo::ErrorReporter {
    Korvo::Errors getErrors() const { return $self->getErrors(); }
}
%extend Korvo::Document {
    std::string __str__() { return korvoDocumentText(*$self); }
}

namespace Korvo::Core::Api {

// One loading session along a list of bundle directories; register_bundles
// and register_plugins prepare it.
class KorvoContext {
public:
    KorvoContext(const std::vector<std::string>& bundlePaths);
    Korvo::Errors getErrors();
    bool hasErrors();
};

}  // namespace Korvo::Core::Api

%{
#include "python/glue/StandardObjects.h"
%}

%inline %{
// A new object of a standard model type, named by its key ("Physics::Signals::RealInputSignal"
// or "Physics.Signals.RealInputSignal"), with the members it has before any
// model sets them; RuntimeError for a key that names no standard type.
std::shared_ptr<Korvo::Core::Object> create_object(const std::string& type_key) {
    return KorvoGlue::StandardObjects::create(type_key);
}
%}
