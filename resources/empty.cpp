// Keeps a library non-empty while its sources are still being written.
namespace {
[[maybe_unused]] int kzEmptyUnit = 0;
}
