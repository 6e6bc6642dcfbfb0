// Closes the code compiled for the GFNI kernel that GfniCodeBegin.inl opened.

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
