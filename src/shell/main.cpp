#include "src/shell/run_shell.h"

int main(int argc, char** argv)
{
    shell::run_shell(argc, argv);
}
