/* planted: base, the bottom layer */
