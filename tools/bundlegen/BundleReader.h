#pragma once
// Reads the model text of one bundle directory with the project's parser and
// keeps the declarations the class generator needs, types still unresolved.

#include <filesystem>
#include <string>
#include <vector>

namespace Korvo::BundleGen {

struct RawParameter {
    std::string name;
    std::vector<std::string> typeSegments;  // "[" and "]" last for an array
};

struct RawMember {
    std::string name;
    std::vector<std::string> typeSegments;
};

struct RawMethod {
    std::string name;
    bool isStatic = false;
    std::vector<RawParameter> parameters;
    std::vector<std::string> resultSegments;
};

struct RawModel {
    std::vector<std::string> namespaces;  // the document's namespace
    std::string name;
    std::vector<std::string> extendsSegments;
    std::vector<RawMember> members;  // typed single-name members, declaration order
    std::vector<RawMethod> methods;
};

struct RawOperator {
    std::vector<std::string> namespaces;
    std::string sign;
    std::vector<RawParameter> parameters;
    std::vector<std::string> resultSegments;
};

struct RawBundle {
    std::string name;
    std::vector<RawModel> models;
    std::vector<RawOperator> operators;
};

class BundleReader {
public:
    // Reads every .korvo file below the bundle root except config.korvo, in
    // sorted path order. Throws std::runtime_error on unreadable files and on
    // syntax errors, naming the file, line and column.
    static RawBundle read(const std::string& bundleName, const std::filesystem::path& root);
};

}  // namespace Korvo::BundleGen
