/* planted: a header of the adapter */
