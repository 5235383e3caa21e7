/*
 * Prints the program's name with TSUZURI_VERSION, then exits with 0.
 */
#include <cstdio>

int main() {
    std::printf("tsuzuri %s\n", TSUZURI_VERSION);
    return 0;
}
