// Does nothing: the floor for the start-up figure.
int main() { return 0; }
