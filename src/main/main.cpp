#include <cstdio>

int main()
{
    std::printf("Kavel-worldloom 1.1.0\n");
    return 0;
}
