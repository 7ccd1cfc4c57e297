// The global record store: fixed-size records addressed by global number, chained by hash, kept
// in memory blocks and spilled to a scratch file when they outgrow it.
#include "global.h"

#include <ctime>

constexpr long GLODEFAULTCAP = 500000; // records the store holds unless told otherwise

long glocapacity;
int glocount;
int glohash[GLOHASH];
bool symtopen;
char rundate[32];
char runtime[32];

void setsymtdefaults() { glocapacity = GLODEFAULTCAP; }

void setrundate()
{
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  strftime(rundate, sizeof rundate, "%d-%b-%Y", &tmv);
  strftime(runtime, sizeof runtime, "%H:%M:%S", &tmv);
}

void opensymt()
{
  symtopen = true;
  for (int &h : glohash) h = 0;
}

void closesymt() { symtopen = false; }
