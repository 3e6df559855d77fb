// korvo_bundlegen: reads a standard bundle's model text (and that of the
// bundles it builds on) and writes the bundle's generated C++ classes.
//
//   korvo_bundlegen --bundles-root DIR --bundle NAME [--depends NAME]...
//                   --header FILE --source FILE
//                   [--on-init KEY]... [--constructor KEY]...
//                   [--require-objects] [--accept-empty KEY[:INDEX]]...

#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BundleEmitter.h"
#include "BundleReader.h"
#include "BundleResolver.h"

namespace {

struct Arguments {
    std::string root;
    std::string bundle;
    std::vector<std::string> depends;
    std::string header;
    std::string source;
    std::set<std::string> onInit;
    std::set<std::string> constructors;
    Korvo::BundleGen::EmitOptions emit;
};

Arguments parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--require-objects") {
            args.emit.requireObjects = true;
            continue;
        }
        if (i + 1 >= argc) {
            throw std::runtime_error("missing value after " + flag);
        }
        std::string value = argv[++i];
        if (flag == "--bundles-root") args.root = value;
        else if (flag == "--bundle") args.bundle = value;
        else if (flag == "--depends") args.depends.push_back(value);
        else if (flag == "--header") args.header = value;
        else if (flag == "--source") args.source = value;
        else if (flag == "--on-init") args.onInit.insert(value);
        else if (flag == "--constructor") args.constructors.insert(value);
        else if (flag == "--accept-empty") args.emit.acceptEmpty.insert(value);
        else throw std::runtime_error("unknown option " + flag);
    }
    if (args.root.empty() || args.bundle.empty() || args.header.empty() || args.source.empty()) {
        throw std::runtime_error("--bundles-root, --bundle, --header and --source are required");
    }
    return args;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        auto args = parse(argc, argv);
        std::vector<Korvo::BundleGen::RawBundle> bundles;
        bundles.push_back(Korvo::BundleGen::BundleReader::read(args.bundle, args.root + "/" + args.bundle));
        for (const auto& dependency : args.depends) {
            bundles.push_back(Korvo::BundleGen::BundleReader::read(dependency, args.root + "/" + dependency));
        }
        auto model = Korvo::BundleGen::BundleResolver::resolve(bundles, args.onInit, args.constructors);
        Korvo::BundleGen::BundleEmitter emitter(model, args.emit);
        write(args.header, emitter.header());
        write(args.source, emitter.source());
    } catch (const std::exception& error) {
        std::cerr << "korvo_bundlegen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
