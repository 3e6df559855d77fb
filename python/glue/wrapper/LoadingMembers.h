#pragma once

// The loading API's members that the main module writes itself: an error's
// and a document's text, an error's note, a document that takes itself
// apart with Python's last reference, and the remote session's sensor
// request callback written in Python.

#include <memory>
#include <string>

#include "korvo.error/ErrorNote.h"
#include "korvo.nodes/Document.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/remote/ZimoInputListener.h"
#include "python/glue/interpreter/PythonCallable.h"

namespace {

std::string korvoErrorText(Korvo::Error& error) {
    KorvoZan::ZanKorvoErrorFormatter formatter;
    return formatter.format(error);
}

// A copy of the error's note, which travels with the error's owner.
std::shared_ptr<Korvo::ErrorNote> korvoNoteOf(const std::shared_ptr<Korvo::Error>& error) {
    auto note = Korvo::ErrorNote::of(error);
    return note ? std::make_shared<Korvo::ErrorNote>(*note) : nullptr;
}

std::string korvoDocumentText(Korvo::Document& document) {
    Korvo::NodeToStringVisitor printer(false);
    document.accept(printer);
    return printer.getText();
}

// The document's members and models point at each other, so the tree
// would outlive Python's last reference: that reference takes it apart.
std::shared_ptr<Korvo::Document> korvoExportedDocument(KorvoZan::ZanToKorvoMapper& mapper,
                                                       const zanSDK::AssemblyRef& assembly) {
    Korvo::DocPtr document = mapper.assemblyToDocument(assembly);
    return std::shared_ptr<Korvo::Document>(document.get(), [document](Korvo::Document* held) mutable {
        held->unbind();
        document.reset();
    });
}

void korvoSetSensorRequestCallback(KorvoZan::ZimoInputListener& listener, PyObject* callback) {
    const KorvoGlue::PythonCallable call(callback);
    listener.setSensorRequestCallback([call](const zan::TimeStamp& time) {
        call([time] { return PyFloat_FromDouble(time); }, "the sensor request callback failed");
    });
}

}  // namespace
