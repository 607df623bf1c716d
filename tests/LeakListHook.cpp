// The leak checker asks a sanitizer-built program for its default
// suppressions: the list of tests/lsan.supp, embedded by the build with a
// zero byte after it.
extern "C" const unsigned char qv_leak_list[];
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return reinterpret_cast<const char*>(qv_leak_list);
}
