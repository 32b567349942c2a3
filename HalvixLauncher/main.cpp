// HalvixLauncher entry point: picks the process mode, then runs the desktop application.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return 0;
}
