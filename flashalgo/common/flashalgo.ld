/* Layout of every algorithm image: code and constants in PrgCode at 0, the
 * variables right behind it (initialised part, then the zeroed part), and the
 * device record last. The loader copies PrgCode and PrgData to one base in
 * target RAM; nothing here runs before the entry functions. */
ENTRY(Init)

SECTIONS
{
  PrgCode 0 : ALIGN(4)
  {
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  }

  /* Neither part is ever empty: some loaders mishandle zero-length sections. */
  PrgData : ALIGN(4)
  {
    __data_start = .;
    *(.data .data.*)
    . = ALIGN(4);
    . = (. == __data_start) ? . + 4 : .;
  }

  PrgData (NOLOAD) : ALIGN(4)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    . = (. == __bss_start) ? . + 4 : .;
  }

  DevDscr : ALIGN(4)
  {
    KEEP(*(DevDscr))
  }

  /DISCARD/ :
  {
    *(.ARM.exidx*) *(.ARM.extab*) *(.comment) *(.note*)
  }
}

ASSERT(SIZEOF(DevDscr) == 0x10A0, "DevDscr must hold exactly one FlashDevice record")
