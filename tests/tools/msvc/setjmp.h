/*
 * Defines jmp_buf as an array of sixteen ints and nothing more.
 */
#pragma once
typedef int jmp_buf[16];
