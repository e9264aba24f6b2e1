// The transformation worker a running program starts (XslWorker.h).
#include "XslWorker.h"

int main(int argc, char** argv) { return RunXslWorker(argc, argv); }
