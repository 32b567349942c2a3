// halvix-desktop entry point: the request service, or one remote-desktop session with "--remote-desktop".
#include "protocol/native_host_main.hpp"

int main(int argc, char** argv) { return halvix::native_host_main(argc, argv); }
