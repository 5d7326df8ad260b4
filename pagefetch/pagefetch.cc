// Placeholder until the stream driver lands.
#include <stdlib.h>
int main() { exit(0); }
