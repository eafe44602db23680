/*
 * Gives the version as a string literal macro, which can join neighbouring literals.
 */
#pragma once
#define VELMORA_VERSION "0.1.0"
