// korvo_bundlegen: loads a standard bundle (with the bundles its config.korvo
// depends on) through the loading context, analyses its model text and
// writes the bundle's generated C++ classes and the SWIG interface of its
// Python module.
//
//   korvo_bundlegen --bundles-root DIR --bundle NAME --header FILE --source FILE
//                   [--swig FILE --swig-bases FILE] [--depends NAME]...
//   korvo_bundlegen --bundles-root DIR --catalogue FILE --bundle NAME...
//
// The second form writes the catalogue of the named bundles' model types
// (docs/types.md, see TypeCatalogue.h), the bundles in the order given.
//
// The --swig file imports the --swig-bases file by its file name.
//
// The facts that the model text does not hold are read from
// DIR/NAME/bundlegen.txt (see BundleFacts.h). The --depends names are what
// the build read from config.korvo; they must match what the loader reads.

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BundleEmitter.h"
#include "BundleFacts.h"
#include "BundleLoader.h"
#include "BundleWalker.h"
#include "Join.h"
#include "SwigEmitter.h"
#include "TypeCatalogue.h"

namespace {

struct Arguments {
    std::string root;
    std::string bundle;
    std::vector<std::string> catalogued;
    std::string catalogue;
    std::vector<std::string> depends;
    std::string header;
    std::string source;
    std::string swig;
    std::string swigBases;
};

Arguments parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            throw std::runtime_error("missing value after " + flag);
        }
        std::string value = argv[++i];
        if (flag == "--bundles-root") args.root = value;
        else if (flag == "--bundle") args.bundle = value, args.catalogued.push_back(value);
        else if (flag == "--catalogue") args.catalogue = value;
        else if (flag == "--depends") args.depends.push_back(value);
        else if (flag == "--header") args.header = value;
        else if (flag == "--source") args.source = value;
        else if (flag == "--swig") args.swig = value;
        else if (flag == "--swig-bases") args.swigBases = value;
        else throw std::runtime_error("unknown option " + flag);
    }
    if (!args.catalogue.empty()) {
        if (args.root.empty() || args.catalogued.empty()) {
            throw std::runtime_error("--catalogue takes --bundles-root and the --bundle names");
        }
        return args;
    }
    if (args.catalogued.size() != 1) {
        throw std::runtime_error("--bundle is given once, except with --catalogue");
    }
    if (args.root.empty() || args.bundle.empty() || args.header.empty() || args.source.empty()) {
        throw std::runtime_error("--bundles-root, --bundle, --header and --source are required");
    }
    if (args.swig.empty() != args.swigBases.empty()) {
        throw std::runtime_error("--swig and --swig-bases go together");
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
    using namespace Korvo::BundleGen;
    try {
        auto args = parse(argc, argv);
        if (!args.catalogue.empty()) {
            write(args.catalogue, TypeCatalogue::write(args.root, args.catalogued));
            return 0;
        }
        BundleLoader loaded(args.root, args.bundle);
        if (loaded.config().dependencies != args.depends) {
            throw std::runtime_error("config.korvo of " + args.bundle + " depends on [" +
                                     join(loaded.config().dependencies, ", ") + "] but the build read [" +
                                     join(args.depends, ", ") + "]");
        }
        auto facts = BundleFacts::read(std::filesystem::path(args.root) / args.bundle / "bundlegen.txt");
        auto model = BundleWalker::walk(loaded, facts);
        BundleEmitter emitter(model);
        write(args.header, emitter.header());
        write(args.source, emitter.source());
        if (!args.swig.empty()) {
            SwigEmitter swig(model);
            write(args.swig, swig.moduleInterface(std::filesystem::path(args.swigBases).filename().string()));
            write(args.swigBases, swig.basesInterface());
        }
    } catch (const std::exception& error) {
        std::cerr << "korvo_bundlegen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
