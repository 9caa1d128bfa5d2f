// A program that ends on a trap or abort() leaves node with status 134, as
// a native program killed by SIGABRT does, instead of Emscripten's default
// 1: the tests tell a crash from a deliberate exit(1) by it.
Module['quit'] = function (status, toThrow) {
  if (toThrow && !(toThrow instanceof ExitStatus)) {
    process.stderr.write('exiting due to exception: ' + toThrow + '\n');
    status = 134;
  }
  process.exit(status);
};
