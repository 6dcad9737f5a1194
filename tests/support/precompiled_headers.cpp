// The one source of test_headers, the target that precompiles the headers
// the test programs are built on (tests/CMakeLists.txt); it adds no code.
