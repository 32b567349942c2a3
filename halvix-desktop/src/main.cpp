// halvix-desktop entry point: the request service, or one remote-desktop session with "--remote-desktop".
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
