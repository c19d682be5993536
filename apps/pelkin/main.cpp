/*
 * Entry point: passes the command line to PelkinProgram::run and returns its exit code.
 */
#include "inventory/PelkinProgram.h"

int main(int argc, char **argv)
{
    return PelkinProgram::run(argc, argv);
}
