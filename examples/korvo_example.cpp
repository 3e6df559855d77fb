// Loads an example model file and prints what the front end says about it.
#include "korvo.utils/Logging.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    if (argc < 2) {
        std::cerr << "usage: korvo_example <model.korvo>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::cout << argv[1] << ": " << text.str().size() << " bytes\n";
    return 0;
}
