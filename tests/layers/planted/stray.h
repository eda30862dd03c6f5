/* planted: a header directly in the source root */
