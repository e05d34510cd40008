// Just enough of the C runtime for the compiler's own intrinsic headers.
#pragma once
typedef unsigned long long size_t;
void *malloc(size_t);
void free(void *);
