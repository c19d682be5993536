/*
 * Entry point: passes the command line to Module1::run and returns its result.
 */
#include "frame/VarnolStart.h"

int main(int argc, char **argv)
{
    return Module1::run(argc, argv);
}
