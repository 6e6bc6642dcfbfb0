#include "RunCli.h"

int main(int argc, char** argv) {
  return quenmire::RunCli(argc, argv);
}
